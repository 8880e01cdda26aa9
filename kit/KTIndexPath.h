/*
 * A section and row pair that serves as a value key: it compares, orders, hashes and travels in a
 * QVariant.
 */
#pragma once

#include <QHashFunctions>
#include <QMetaType>

// A row (table) or item (collection) in a section.
struct KTIndexPath {
    int section = 0;
    int row = 0;

    constexpr KTIndexPath() = default;
    constexpr KTIndexPath(int section_, int row_) : section(section_), row(row_) {}
    // The arguments come in the reverse order of the constructor's: forItem(3, 1) is section 1,
    // row 3.
    static constexpr KTIndexPath forItem(int item, int section) { return {section, item}; }
    int item() const { return row; }
    // A default path is (0, 0) and so valid; "no path" needs a negative section or row.
    bool isValid() const { return section >= 0 && row >= 0; }

    friend constexpr bool operator==(const KTIndexPath& a, const KTIndexPath& b) {
        return a.section == b.section && a.row == b.row;
    }
    friend constexpr bool operator!=(const KTIndexPath& a, const KTIndexPath& b) { return !(a == b); }
    // Section decides before row: (0, 9) comes before (1, 0).
    friend constexpr bool operator<(const KTIndexPath& a, const KTIndexPath& b) {
        return a.section != b.section ? a.section < b.section : a.row < b.row;
    }
    friend size_t qHash(const KTIndexPath& p, size_t seed = 0) { return qHashMulti(seed, p.section, p.row); }
};
Q_DECLARE_METATYPE(KTIndexPath)
