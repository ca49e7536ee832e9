// Named resources compiled into the module (plug-in, executable) that uses
// them. Each module finds only its own: the table below is module-local, so
// two of our plug-ins in one host never see each other's entries, even when
// they carry resources of equal type and name.
//
// Resources are added to a module with the CMake function
// vemo_add_resources (cmake/VemoResources.cmake).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "platform/resources/module_local.h"

namespace resources {

// The bytes of the resource of this type ("PNG", "PRESETS") and name
// ("Knob.png"), compared exactly (case-sensitive). Empty when the module
// carries no such resource (or the resource itself is empty). The bytes live
// as long as the module stays loaded.
VEMO_MODULE_LOCAL std::span<const std::uint8_t> findResource(std::string_view type,
                                                             std::string_view name) noexcept;

}  // namespace resources
