#pragma once
// Two JSON documents alike in type too: 1 and 1.0 are not the same document, nor 1 and -1's kind
// of whole number, nor 0.0 and -0.0. What the content reader reads is compared with the
// library's document this way.
#include <cstring>

#include <nlohmann/json.hpp>

namespace testing_support {

inline bool sameJson(const nlohmann::json& a, const nlohmann::json& b) {
    if (a.type() != b.type()) return false;
    if (a.is_object()) {
        if (a.size() != b.size()) return false;
        for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j)
            if (i.key() != j.key() || !sameJson(*i, *j)) return false;
        return true;
    }
    if (a.is_array()) {
        if (a.size() != b.size()) return false;
        for (size_t k = 0; k < a.size(); ++k)
            if (!sameJson(a[k], b[k])) return false;
        return true;
    }
    if (a.is_number_float()) {
        const double x = a.get<double>(), y = b.get<double>();
        return std::memcmp(&x, &y, sizeof x) == 0;
    }
    return a == b;
}

} // namespace testing_support
