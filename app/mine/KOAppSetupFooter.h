#pragma once

#include <QWidget>

class QPushButton;

// A table footer holding one wide rounded button ("退出登录" until its owner retitles it).
class KOAppSetupFooter : public QWidget {
    Q_OBJECT
public:
    explicit KOAppSetupFooter(const QRect& frame = QRect(0, 0, 375, 112), QWidget* parent = nullptr);
    QPushButton* exitBtn() const { return m_exit; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QPushButton* m_exit;
};
