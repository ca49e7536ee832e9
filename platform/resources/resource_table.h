// The registration side of named resources: the source that
// vemo_add_resources generates for a module describes its embedded files in
// a ResourceTable and hands it to registerResourceTable from a static
// initialiser. Nothing else needs this header.
#pragma once

#include <cstddef>

#include "platform/resources/module_local.h"

namespace resources {

struct ResourceEntry {
  const char* type;
  const char* name;
  const unsigned char* begin;
  const unsigned char* end;
};

// One per generated source. Tables are chained through `next`, so
// registering needs no allocation and cannot fail.
struct ResourceTable {
  const ResourceEntry* entries;
  std::size_t count;
  ResourceTable* next;
};

// Adds a table to this module's registry. Called during static
// initialisation of the module, before any lookup. The table must live as
// long as the module (a namespace-scope object of the generated source).
VEMO_MODULE_LOCAL void registerResourceTable(ResourceTable& table) noexcept;

}  // namespace resources
