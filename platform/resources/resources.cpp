#include "platform/resources/resources.h"

#include "platform/resources/resource_table.h"

namespace resources {
namespace {

// Constant-initialised, so it is valid before any static constructor of the
// module runs, whatever their order. Internal linkage: one registry per module.
constinit ResourceTable* registeredTables = nullptr;

bool matches(const char* text, std::string_view wanted) noexcept {
  return text != nullptr && std::string_view(text) == wanted;
}

}  // namespace

void registerResourceTable(ResourceTable& table) noexcept {
  table.next = registeredTables;
  registeredTables = &table;
}

std::span<const std::uint8_t> findResource(std::string_view type, std::string_view name) noexcept {
  for (const ResourceTable* table = registeredTables; table != nullptr; table = table->next) {
    for (std::size_t i = 0; i < table->count; ++i) {
      const ResourceEntry& entry = table->entries[i];
      if (matches(entry.type, type) && matches(entry.name, name) && entry.begin != nullptr &&
          entry.end > entry.begin) {
        return {reinterpret_cast<const std::uint8_t*>(entry.begin),
                static_cast<std::size_t>(entry.end - entry.begin)};
      }
    }
  }
  return {};
}

}  // namespace resources
