#pragma once

#include <KTFocusParts.h>
#include <KTTableViewCell.h>

#include <QPointer>
#include <QStringList>

class KTTagCloudView;
class KORecipeSearchHistoryCell;

// Told about a tapped history tag: the cloud, the tag's text, its index and its new state.
class KORecipeSearchHistoryCellDelegate {
public:
    virtual ~KORecipeSearchHistoryCellDelegate() = default;
    virtual void textTagCollectionView(KTTagCloudView* cloud, const QString& tag, int index,
                                       bool selected) = 0;
};

// The search page's history row: the past search words as a cloud of grey pills wrapping over
// lines; a tapped pill goes to the delegate.
//
// For the keyboard each pill is a stop of its own, in reading order: each searches its own word
// (they are no choice among them), so they are walked as the links of a sentence are, and Return
// or Space on one taps it.
class KORecipeSearchHistoryCell : public KTTableViewCell, public KTFocusParts {
    Q_OBJECT
public:
    explicit KORecipeSearchHistoryCell(
        const QString& reuseIdentifier = QStringLiteral("KPRecipeSearchHistoryCell"),
        QWidget* parent = nullptr);

    // guard: the object whose life bounds the delegate's (the delegate is dropped with it).
    void setDelegate(KORecipeSearchHistoryCellDelegate* delegate, QObject* guard);
    QStringList tags() const { return m_tags; }
    void setTags(const QStringList& tags);
    // Fits the cloud to its content and answers the row's height: content + 10.
    double height();
    double leftDistance() const { return m_leftDistance; }
    KTTagCloudView* hotTagCollectionView() const { return m_cloud; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int) const override;

    // KTFocusParts: the pills.
    int focusPartCount() const override;
    int focusPart() const override;
    void setFocusPart(int part) override { m_focusPart = part; }
    QRect focusPartRect(int part) const override;
    KTOutline focusPartOutline(int part) const override;
    void activateFocusPart(int part) override;

private:
    KTTagCloudView* m_cloud = nullptr;
    QStringList m_tags;
    double m_height = 0;
    double m_leftDistance = 0;
    int m_focusPart = -1;
    KORecipeSearchHistoryCellDelegate* m_delegate = nullptr;
    QPointer<QObject> m_delegateGuard;
};
