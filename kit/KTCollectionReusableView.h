#pragma once

#include "KTIndexPath.h"

#include <QWidget>

// A widget a collection view reuses: cells and section headers and footers.
class KTCollectionReusableView : public QWidget {
    Q_OBJECT
public:
    explicit KTCollectionReusableView(const QString& reuseIdentifier = QString(), QWidget* parent = nullptr)
        : QWidget(parent), m_reuseIdentifier(reuseIdentifier) {}
    QString reuseIdentifier() const { return m_reuseIdentifier; }
    KTIndexPath indexPath() const { return m_indexPath; }
    virtual void prepareForReuse() {}

private:
    friend class KTCollectionView;
    QString m_reuseIdentifier;
    KTIndexPath m_indexPath{-1, -1};
};
