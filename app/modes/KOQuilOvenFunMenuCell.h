/*
 * Declares a grid tile that is filled from outside: its parts are handed out by getters, so
 * whoever places it writes the name straight into the label, while the picture and the background
 * colour go through setters.
 */
#pragma once

#include <KTCollectionViewCell.h>

#include <QPointer>

class QLabel;
class KTCollectionView;

// A mode tile of the modes tab: the mode's picture over its name on a white rounded card.
class KOQuilOvenFunMenuCell : public KTCollectionViewCell {
    Q_OBJECT
public:
    explicit KOQuilOvenFunMenuCell(const QString& reuseIdentifier = QString(), QWidget* parent = nullptr);

    QWidget* selectBg() const { return m_selectBg; }
    QLabel* imgView() const { return m_imgView; }
    QLabel* nameLab() const { return m_nameLab; }
    QWidget* maskView() const { return m_maskView; }
    KTCollectionView* collectionView() const { return m_collectionView; }
    void setCollectionView(KTCollectionView* view) { m_collectionView = view; }

    void setImageName(const QString& name);
    QString imageName() const { return m_imageName; }
    void setSelectBgColor(const QColor& color);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutContent();

    QWidget* m_selectBg;
    QLabel* m_imgView;
    QLabel* m_nameLab;
    QWidget* m_maskView;
    // The tile does not own its grid. The pointer turns null when the grid is destroyed and is
    // null until setCollectionView() is called, so check collectionView() before use.
    QPointer<KTCollectionView> m_collectionView;
    QString m_imageName;
};
