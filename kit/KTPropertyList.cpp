/*
 * Converts between libplist node trees and QVariant trees, recursing through arrays and
 * dictionaries in both directions. Reading goes from fromFile to fromData, which parses, converts
 * with toVariant and frees the tree; toXml builds a tree with fromVariant, serialises it and frees
 * it. The results are Qt copies, so no libplist memory outlives a call. KTBundle answers from one
 * embedded list that it parses once.
 */
#include "KTPropertyList.h"

#include <QDateTime>
#include <QFile>
#include <QVariantList>
#include <QVariantMap>
#include <plist/plist.h>

namespace {

// Only reads the node: the tree stays with the caller, and fromData frees it from the root. A null
// node or a type not handled here becomes an invalid QVariant.
QVariant toVariant(plist_t node) {
    if (!node)
        return {};
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        uint8_t b = 0;
        plist_get_bool_val(node, &b);
        return bool(b);
    }
    case PLIST_UINT: {
        uint64_t v = 0;
        plist_get_uint_val(node, &v);
        return qint64(v);
    }
    case PLIST_REAL: {
        double v = 0;
        plist_get_real_val(node, &v);
        return v;
    }
    case PLIST_STRING: {
        char* s = nullptr;
        plist_get_string_val(node, &s);
        QString out = QString::fromUtf8(s);
        // libplist hands out an allocated copy that the caller must free; fromUtf8 has already
        // copied the text.
        free(s);
        return out;
    }
    case PLIST_DATA: {
        char* buf = nullptr;
        uint64_t len = 0;
        plist_get_data_val(node, &buf, &len);
        // This constructor makes a deep copy, so the buffer can be freed right after.
        QByteArray out(buf, qsizetype(len));
        free(buf);
        return out;
    }
    case PLIST_DATE: {
        int32_t sec = 0, usec = 0;
        // Microseconds are cut down to whole milliseconds: 1500 becomes 1.
        plist_get_date_val(node, &sec, &usec);
        // Property-list dates count from 2001-01-01.
        return QDateTime::fromSecsSinceEpoch(978307200LL + sec, Qt::UTC).addMSecs(usec / 1000);
    }
    case PLIST_ARRAY: {
        QVariantList list;
        const uint32_t n = plist_array_get_size(node);
        list.reserve(n);
        for (uint32_t i = 0; i < n; ++i)
            list << toVariant(plist_array_get_item(node, i));
        return list;
    }
    case PLIST_DICT: {
        QVariantMap map;
        plist_dict_iter it = nullptr;
        plist_dict_new_iter(node, &it);
        for (;;) {
            char* key = nullptr;
            plist_t value = nullptr;
            // At the end of the dictionary key stays null, which ends the loop. The key is an
            // allocated copy and is freed below; the value still belongs to the dictionary and
            // must not be.
            plist_dict_next_item(node, it, &key, &value);
            if (!key)
                break;
            map.insert(QString::fromUtf8(key), toVariant(value));
            free(key);
        }
        free(it);
        return map;
    }
    default:
        return {};
    }
}

// Returns a new node owned by the caller. Arrays and dictionaries take over the nodes added to
// them, so freeing the root frees everything.
plist_t fromVariant(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Bool:
        return plist_new_bool(v.toBool());
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return plist_new_uint(uint64_t(v.toLongLong()));
    case QMetaType::Double:
    case QMetaType::Float:
        return plist_new_real(v.toDouble());
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        return plist_new_data(b.constData(), uint64_t(b.size()));
    }
    case QMetaType::QVariantList: {
        plist_t arr = plist_new_array();
        for (const QVariant& item : v.toList())
            plist_array_append_item(arr, fromVariant(item));
        return arr;
    }
    case QMetaType::QVariantMap: {
        plist_t dict = plist_new_dict();
        const QVariantMap m = v.toMap();
        for (auto it = m.begin(); it != m.end(); ++it)
            plist_dict_set_item(dict, it.key().toUtf8().constData(), fromVariant(it.value()));
        return dict;
    }
    default:
        return plist_new_string(v.toString().toUtf8().constData());
    }
}

} // namespace

QVariant KTPropertyList::fromData(const QByteArray& data, bool* ok) {
    plist_t root = nullptr;
    if (!data.isEmpty())
        plist_from_memory(data.constData(), uint32_t(data.size()), &root);
    // Success means that a root node was parsed; empty data never reaches the parser and counts as
    // a failure.
    if (ok)
        *ok = root != nullptr;
    QVariant out = toVariant(root);
    if (root)
        plist_free(root);
    return out;
}

QVariant KTPropertyList::fromFile(const QString& path, bool* ok) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (ok)
            *ok = false;
        return {};
    }
    return fromData(f.readAll(), ok);
}

QByteArray KTPropertyList::toXml(const QVariant& value) {
    plist_t root = fromVariant(value);
    char* xml = nullptr;
    uint32_t len = 0;
    plist_to_xml(root, &xml, &len);
    QByteArray out(xml, qsizetype(len));
    free(xml);
    plist_free(root);
    return out;
}

QVariant KTBundle::infoValue(const QString& key) {
    // Parsed on the first call and kept for the life of the process. If the list can't be read the
    // map is empty, so lookups give an invalid QVariant and the version strings come out empty.
    static const QVariantMap info = KTPropertyList::fromFile(QStringLiteral(":/Info.plist")).toMap();
    return info.value(key);
}

QString KTBundle::version() {
    return infoValue(QStringLiteral("CFBundleShortVersionString")).toString();
}
QString KTBundle::buildVersion() {
    return infoValue(QStringLiteral("CFBundleVersion")).toString();
}
