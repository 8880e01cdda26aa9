#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <memory>

// The user defaults: one file of key -> value, each value kept with its own type (string,
// number, boolean, array, dictionary, raw data), so a reader gets back exactly what was
// written, also after a restart. Writes go to disk at once. Main-thread use.
class KTUserDefaults {
public:
    // The app's defaults, stored in KTPaths::appData().
    static KTUserDefaults& standard();
    // Forgets the loaded standard defaults so the next standard() reads the file again (a
    // simulated restart in tests, or after KTPaths moved).
    static void resetStandard();

    explicit KTUserDefaults(const QString& filePath);
    ~KTUserDefaults();

    QVariant object(const QString& key) const;
    void setObject(const QString& key, const QVariant& value); // an invalid value removes the key
    void removeObject(const QString& key);
    bool contains(const QString& key) const;

    QString string(const QString& key) const;
    qint64 integer(const QString& key) const;
    double doubleValue(const QString& key) const;
    bool boolValue(const QString& key) const;
    QByteArray data(const QString& key) const;
    QVariantList array(const QString& key) const;
    QVariantMap dictionary(const QString& key) const;

    QStringList allKeys() const;
    void clear();
    void synchronize();
    QString filePath() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};
