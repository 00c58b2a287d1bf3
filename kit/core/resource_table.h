// A table of resources keyed by (owner, number). Internal to kit/.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kit/core/resources.h"

namespace kit::detail {

template <class T>
class resource_table {
public:
    void put(T t) {
        auto key = std::make_pair(t.owner, t.id);
        auto it = items_.find(key);
        if (it == items_.end()) items_.emplace(key, std::move(t));
        else it->second = std::move(t);
    }

    // An owner given names the resource; without one, a number that only
    // one owner uses is enough, else the program's own owner decides.
    const T* find(std::string_view owner, int id) const {
        if (!owner.empty()) {
            auto it = items_.find({std::string(owner), id});
            return it == items_.end() ? nullptr : &it->second;
        }
        const T* only = nullptr;
        int n = 0;
        for (const auto& [key, t] : items_) {
            if (key.second != id) continue;
            if (key.first == resource_owner()) return &t;
            only = &t;
            ++n;
        }
        return n == 1 ? only : nullptr;
    }

    // Every resource, ordered by owner and number.
    std::vector<const T*> all() const {
        std::vector<const T*> out;
        for (const auto& [key, t] : items_) out.push_back(&t);
        return out;
    }

private:
    std::map<std::pair<std::string, int>, T> items_;
};

}  // namespace kit::detail
