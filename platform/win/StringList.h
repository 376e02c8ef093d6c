#pragma once
// TStringList: an ordered list of strings, as the library's string lists.

#include <string>
#include <vector>

namespace qor {

class TStringList {
public:
    int Count() const { return int(items_.size()); }
    const std::string& operator[](int index) const { return items_.at(std::size_t(index)); }
    std::string& operator[](int index) { return items_.at(std::size_t(index)); }

    int Add(const std::string& s) {
        items_.push_back(s);
        return Count() - 1;
    }
    void Insert(int index, const std::string& s) { items_.insert(items_.begin() + index, s); }
    void Delete(int index) { items_.erase(items_.begin() + index); }
    void Clear() { items_.clear(); }
    // Exact, case-sensitive match; -1 when absent.
    int IndexOf(const std::string& s) const {
        for (int i = 0; i < Count(); ++i)
            if (items_[std::size_t(i)] == s) return i;
        return -1;
    }
    // Each string followed by CR LF.
    std::string Text() const {
        std::string text;
        for (const auto& s : items_) text += s + "\r\n";
        return text;
    }

    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }
    bool operator==(const TStringList&) const = default;

private:
    std::vector<std::string> items_;
};

}  // namespace qor
