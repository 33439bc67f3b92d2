#pragma once
// FlatMap<K, V>: a map kept as one sorted vector of (key, value) pairs.
//
// Used for the world snapshot's maps: a snapshot is decoded many times a second and read far
// more than it is changed, so one contiguous allocation beats a node per entry. Reads look like
// std::map (find, contains, count, at, iteration in key order with structured bindings); keys must
// not be changed through an iterator. Lookups take anything comparable with K (a string_view for
// string keys). Bulk builders may append() (or refill() in place) in any order and call
// normalize() once at the end.
#include <algorithm>
#include <cstddef>
#include <functional>
#include <stdexcept>
#include <tuple>
#include <utility>
#include <vector>

namespace shared {

template <class K, class V>
class FlatMap {
public:
    using key_type = K;
    using mapped_type = V;
    using value_type = std::pair<K, V>;
    using iterator = typename std::vector<value_type>::iterator;
    using const_iterator = typename std::vector<value_type>::const_iterator;

    FlatMap() = default;
    // Builds from pairs in any order; a repeated key keeps its last value.
    FlatMap(std::initializer_list<value_type> items) : items_(items) { normalize(); }

    iterator begin() { return items_.begin(); }
    iterator end() { return items_.end(); }
    const_iterator begin() const { return items_.begin(); }
    const_iterator end() const { return items_.end(); }
    std::size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    void clear() { items_.clear(); }
    void reserve(std::size_t n) { items_.reserve(n); }

    // The entry with this key, or end().
    template <class Q>
    iterator find(const Q& key) {
        auto it = lower(key);
        return it != items_.end() && !std::less<>{}(key, it->first) ? it : items_.end();
    }
    template <class Q>
    const_iterator find(const Q& key) const {
        return const_cast<FlatMap*>(this)->find(key);
    }

    // Whether an entry has this key.
    template <class Q>
    bool contains(const Q& key) const {
        return find(key) != end();
    }

    // 1 when an entry has this key, else 0 (as std::map::count).
    template <class Q>
    std::size_t count(const Q& key) const {
        return contains(key) ? 1 : 0;
    }

    // The value under this key, or nullptr.
    template <class Q>
    V* get(const Q& key) {
        auto it = find(key);
        return it == end() ? nullptr : &it->second;
    }
    template <class Q>
    const V* get(const Q& key) const {
        auto it = find(key);
        return it == end() ? nullptr : &it->second;
    }

    // The value under this key; throws std::out_of_range when there is none (as std::map).
    template <class Q>
    const V& at(const Q& key) const {
        if (const V* v = get(key)) return *v;
        throw std::out_of_range("FlatMap::at");
    }

    // The value under this key, inserted default-constructed when missing.
    V& operator[](const K& key) {
        auto it = lower(key);
        if (it == items_.end() || std::less<>{}(key, it->first)) {
            it = items_.emplace(it, key, V{});
        }
        return it->second;
    }

    // Inserts or replaces the value under `key`; true when it was inserted.
    bool insert_or_assign(K key, V value) {
        auto it = lower(key);
        if (it != items_.end() && !std::less<>{}(key, it->first)) {
            it->second = std::move(value);
            return false;
        }
        items_.emplace(it, std::move(key), std::move(value));
        return true;
    }

    // Removes the entry with this key; returns how many were removed (0 or 1).
    template <class Q>
    std::size_t erase(const Q& key) {
        auto it = find(key);
        if (it == end()) return 0;
        items_.erase(it);
        return 1;
    }

    // Appends without keeping order; call normalize() before any lookup.
    V& append(K key) {
        return items_
            .emplace_back(std::piecewise_construct, std::forward_as_tuple(std::move(key)),
                          std::forward_as_tuple())
            .second;
    }

    // For a builder that overwrites entries in place, from 0 up: the entry at `i`, holding what
    // it held (appended default-constructed when i == size()). Finish with truncate(n), then
    // normalize().
    value_type& refill(std::size_t i) {
        return i < items_.size() ? items_[i] : items_.emplace_back();
    }
    // Keeps the first `n` entries; storage well beyond them is given back.
    void truncate(std::size_t n) {
        if (n < items_.size())
            items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(n), items_.end());
        if (items_.capacity() > 2 * items_.size() + 16) items_.shrink_to_fit();
    }

    // Sorts by key after append(); of entries with equal keys the last appended wins.
    void normalize() {
        if (std::is_sorted(items_.begin(), items_.end(), not_after)) return;
        std::stable_sort(items_.begin(), items_.end(), key_before);
        // Keep the last of each run of equal keys.
        std::size_t out = 0;
        for (std::size_t i = 0; i < items_.size(); ++i) {
            if (i + 1 < items_.size() && !key_before(items_[i], items_[i + 1])) continue;
            if (out != i) items_[out] = std::move(items_[i]);
            ++out;
        }
        items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(out), items_.end());
    }

    bool operator==(const FlatMap&) const = default;

private:
    static bool key_before(const value_type& a, const value_type& b) { return a.first < b.first; }
    // For is_sorted(next, prev): true unless next's key is above prev's, so repeats count too.
    static bool not_after(const value_type& b, const value_type& a) { return !(a.first < b.first); }
    template <class Q>
    iterator lower(const Q& key) {
        return std::lower_bound(
            items_.begin(), items_.end(), key,
            [](const value_type& e, const Q& k) { return std::less<>{}(e.first, k); });
    }

    std::vector<value_type> items_;
};

} // namespace shared
