#pragma once

#include "widgets/KOButton.h"

#include <KTCollectionView.h>
#include <KTCollectionViewCell.h>
#include <KTCollectionViewFlowLayout.h>

#include <QList>
#include <QStringList>
#include <QWidget>
#include <functional>

class KTBlurView;
class QLabel;

// A row of the preheat mode sheet: a white card with curved corners, the mode's name on the
// left and its icon on the right. The icon looks the same whether or not the row is selected.
class KOPreheatModelCell : public KTCollectionViewCell {
    Q_OBJECT
public:
    explicit KOPreheatModelCell(const QString& reuseIdentifier = QString(), QWidget* parent = nullptr);

    QLabel* imageView() const { return m_imageView; }
    QLabel* titleLabel() const { return m_titleLabel; }
    QString imageName() const { return m_imageName; }
    void setImageName(const QString& name);
    void setSelected(bool selected) override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void showImage();
    void layoutCard();

    QLabel* m_imageView;
    QLabel* m_titleLabel;
    QString m_imageName;
};

// The sheet in which the user picks the mode to preheat for: bake, roast or air fry. A tap on
// a row closes the sheet and then reports the row's index; the close button and the backdrop
// close it without a report. It knows no mode ids: the caller maps the index.
class KOPreheatSheet : public QWidget,
                       public KTCollectionViewDataSource,
                       public KTCollectionViewDelegate,
                       public KTCollectionViewDelegateFlowLayout {
    Q_OBJECT
public:
    using Completion = std::function<void(bool chosen, int index)>;

    // Over host, else over the key window; with neither nothing is shown and nullptr
    // comes back.
    static KOPreheatSheet* showWithOperationCallBack(Completion completion, QWidget* host = nullptr);

    explicit KOPreheatSheet(QWidget* parent = nullptr);

    void dismiss();
    void tapCallBack();
    // A row was tapped: close, then report it.
    void didSelectItem(int index);
    QString themeSubfix();

    // The rows' data and look.
    int numberOfItems(KTCollectionView* collectionView, int section) override;
    KTCollectionViewCell* cellForItem(KTCollectionView* collectionView,
                                      const KTIndexPath& indexPath) override;
    void didSelectItem(KTCollectionView* collectionView, const KTIndexPath& indexPath) override;
    QSizeF sizeForItem(KTCollectionView* collectionView, const KTIndexPath& indexPath) override;

    const QStringList& titles() const { return m_titles; }
    QStringList rowImageNames();
    QLabel* titleLabel() const { return m_titleLabel; }
    KOButton* cancelBtn() const { return m_cancelBtn; }
    KTCollectionView* collection() const { return m_collection; }
    // The card of a row while it is on screen, else nullptr.
    KOPreheatModelCell* cellForRow(int row) const;
    QWidget* contentView() const { return m_contentView; }
    QWidget* hubView() const { return m_hubView; }
    KTBlurView* visualEffectView() const { return m_visualEffectView; }
    bool isClosing() const { return m_closing; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void close(std::function<void()> then);
    void present();
    void layoutContent();
    // The panel's distance below its resting place (0 shown, its height hidden).
    void setContentDrop(double drop);

    KTBlurView* m_visualEffectView;
    QWidget* m_hubView;
    double m_contentDrop = 0;
    QWidget* m_contentView;
    QLabel* m_titleLabel;
    KTCollectionView* m_collection;
    KOButton* m_cancelBtn;
    QStringList m_imageNames;
    QStringList m_titles;
    QString m_themeSubfix;
    bool m_hasThemeSubfix = false;
    bool m_closing = false;
    Completion m_completion;
};
