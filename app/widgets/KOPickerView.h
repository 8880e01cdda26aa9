#pragma once

#include <QLabel>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>

#include "widgets/KOButton.h"
#include "widgets/KOModalOverlay.h"
#include "widgets/KOPickerWheel.h"

class KOPickerView;

// Told when a picker sheet is cancelled or confirmed. The sheet holds its delegate weakly
// (a delegate must be a QObject).
class KOPickerViewDelegate {
public:
    virtual ~KOPickerViewDelegate() = default;
    virtual void pickSelectViewCancelled(KOPickerView* picker) = 0;
    virtual void pickSelectViewDestructed(KOPickerView* picker, qint64 selectRow) = 0;
};

// The modal bottom sheet for picking one entry from a list of texts on a wheel: title at the top
// left, close button at the top right, the wheel with a unit beside its text, a wide confirm
// button at the bottom. It rises from the bottom of the key window over a dimming mask.
class KOPickerView : public QWidget {
    Q_OBJECT
public:
    static KOPickerView* showPickerViewWithTitle(const QString& title, const QString& unit,
                                                 const QString& destructiveTitle,
                                                 const QStringList& dataSource, QObject* delegate);
    static KOPickerView* showPickerViewtWithTitle(const QString& title, const QString& unit,
                                                  const QStringList& dataSource,
                                                  std::function<void()> cancelAction,
                                                  const QString& destructiveTitle,
                                                  std::function<void(qint64)> destructiveAction);

    explicit KOPickerView(QWidget* parent = nullptr);
    KOPickerView(const QString& title, const QString& unit, const QStringList& dataSource,
                 const QString& destructiveTitle);

    QString title() const { return m_titleLb->text(); }
    void setTitle(const QString& title) { m_titleLb->setText(title); }
    QString unit() const { return m_unitLb->text(); }
    void setUnit(const QString& unit);
    void setDestructiveTitle(const QString& title) { m_commitBtn->setText(title); }
    const QStringList& dataSource() const { return m_dataSource; }
    void setDataSource(const QStringList& list);
    qint64 selectIndex() const { return m_selectIndex; }
    void setSelectIndex(qint64 row);

    void setDelegate(QObject* delegate) { m_delegate = delegate; }
    QObject* delegate() const { return m_delegate; }
    std::function<void()> cancelAction;
    std::function<void(qint64)> destructiveAction;
    // Stored for callers that ask; a tap on the mask cancels in any case.
    bool canMaskTapCancel = false;

    // Slides the sheet up over the key window. Without a key window nothing is shown and the
    // sheet is deleted (later, with the overlay that would have held it); false then.
    bool present();
    void dismiss();
    void canceBtnClicked();
    void commitBtnClicked();
    static double getStrWidth(const QString& text, const QFont& font);

    QWidget* maskView() const;
    QWidget* contentView() const { return m_contentView; }
    QLabel* titleLb() const { return m_titleLb; }
    QLabel* unitLb() const { return m_unitLb; }
    KOButton* cancelBtn() const { return m_cancelBtn; }
    KOButton* commitBtn() const { return m_commitBtn; }
    KOPickerWheel* pickerView() const { return m_pickerView; }
    // The unit label's offset from the content's centre line.
    double unitLbLeftOffset() const { return m_unitOffset; }
    // Height of the sheet and the confirm button's distance above its bottom edge.
    double sheetHeight() const;
    double commitBottomInset() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void setupUI();
    void layoutContent();
    KOPickerViewDelegate* delegateInterface() const;
    bool isDismissing() const;

    // The dimming the sheet rises over; it holds the sheet while shown.
    QPointer<KOModalOverlay> m_overlay;
    QWidget* m_contentView;
    QLabel* m_titleLb;
    QLabel* m_unitLb;
    KOButton* m_cancelBtn;
    KOButton* m_commitBtn;
    KOPickerWheel* m_pickerView;
    QStringList m_dataSource;
    qint64 m_selectIndex = 0;
    double m_unitOffset = 0;
    QPointer<QObject> m_delegate;
};
