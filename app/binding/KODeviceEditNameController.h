#pragma once

#include "binding/KODeviceMenuViewModel.h"
#include "widgets/KOMineBaseController.h"

#include <functional>

class KTTextField;

// Gives the bound oven a new name of at most 16 characters (UTF-16 units); on success the name
// is stored in the session's oven and the opener is told.
class KODeviceEditNameController : public KOMineBaseController {
    Q_OBJECT
public:
    explicit KODeviceEditNameController(QObject* parent = nullptr);

    QString nickName() const { return m_nickName; }
    void setNickName(const QString& name) { m_nickName = name; }
    void setChangeBlock(std::function<void(const QString&)> block) { m_changeBlock = std::move(block); }

    KTTextField* nickNameTextF() const { return m_nickNameTextF; }
    KODeviceMenuViewModel& viewModel() { return m_viewModel; }
    void save();

protected:
    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;

private:
    void textChanged(const QString& text);

    QString m_nickName;
    std::function<void(const QString&)> m_changeBlock;
    KTTextField* m_nickNameTextF = nullptr;
    QWidget* m_underline = nullptr;
    KODeviceMenuViewModel m_viewModel;
    KTDisposeBag m_bag;
};
