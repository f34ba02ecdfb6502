// The models keep their records in maps from the handle they gave out.
#pragma once

namespace orvhost {

// The record of `handle` (owned by the map or only pointed to), or null for a
// handle the map does not hold.
template <typename Map>
auto RecordOf(const Map& records, const typename Map::key_type& handle)
    -> decltype(&*records.begin()->second) {
    auto found = records.find(handle);
    return found == records.end() ? nullptr : &*found->second;
}

}  // namespace orvhost
