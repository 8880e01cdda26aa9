#pragma once

#include <KTTextField.h>
#include <QLabel>

#include "mine/KOInfosEditViewModel.h"
#include "widgets/KOMineBaseController.h"

#include <KTDisposable.h>

#include <QPointer>
#include <functional>
#include <memory>

class KTTextField;
class QLabel;

// Edits the nickname: at most 16 UTF-16 code units, not empty, saved as typed (spaces count).
class KOInfosEditNameController : public KOMineBaseController {
    Q_OBJECT
public:
    static constexpr int MaxLength = 16;

    explicit KOInfosEditNameController(QObject* parent = nullptr);
    ~KOInfosEditNameController() override;

    QString nickName() const { return m_nickName; }
    void setNickName(const QString& name) { m_nickName = name; }
    // Called with the saved nickname after a successful change.
    std::function<void(const QString&)> changeBlock;

    KTTextField* nickNameTextF() const { return m_field; }
    QLabel* nickNameNoticeLabel() const { return m_notice; }
    KOInfosEditViewModel* viewModel();

    void clickRightBtn();
    void changeNickName();

    // The text cut to the limit; a character of two code units is never split.
    static QString limited(const QString& text);

protected:
    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;

private:
    void textChanged(const QString& text);
    void saved();
    void popPage();
    QString m_nickName;
    QPointer<KTTextField> m_field;
    QPointer<QLabel> m_notice;
    QPointer<QWidget> m_line;
    std::unique_ptr<KOInfosEditViewModel> m_viewModel;
    KTDisposeBag m_bag;
};
