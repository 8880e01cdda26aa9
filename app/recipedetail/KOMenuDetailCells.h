#pragma once

#include "recipedetail/KOMenuDetailViewModel.h"

#include <KTTableViewCell.h>

#include <QList>
#include <functional>

class KTButton;
class KTImageView;
class QLabel;
class QPushButton;

// The rows of the detail table: a setting with its values to pick from, an ingredient (two
// columns), a cooking step (heading, text, picture) and a plain text row (tools, "暂无数据").

class KOMenuDetailSettingCell : public KTTableViewCell {
    Q_OBJECT
public:
    static const QString ReuseIdentifier; // "cellId"
    explicit KOMenuDetailSettingCell(QWidget* parent = nullptr);
    void setItem(const KOMenuDetailItemViewModel& item);
    // Runs with the index of the value the user picked.
    std::function<void(int)> pickCallBack;
    QList<QPushButton*> valueButtons() const { return m_buttons; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QList<QPushButton*> m_buttons;
};

class KOMenuDetailMajorCell : public KTTableViewCell {
    Q_OBJECT
public:
    static const QString ReuseIdentifier; // "majorCellId"
    explicit KOMenuDetailMajorCell(QWidget* parent = nullptr);
    void setItem(const KOMenuDetailItemViewModel& item);
    QLabel* noteLabel() const { return m_note; }
    QLabel* titleLabel() const { return m_title; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QLabel* m_note = nullptr;
    QLabel* m_title = nullptr;
};

class KOMenuDetailCookStepCell : public KTTableViewCell {
    Q_OBJECT
public:
    static const QString ReuseIdentifier; // "KOMenuDetailCookStepCell"
    explicit KOMenuDetailCookStepCell(QWidget* parent = nullptr);
    void setItem(const KOMenuDetailItemViewModel& item);
    static int heightFor(const KOMenuDetailItemViewModel& item, int width);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QLabel* m_title = nullptr;
    QLabel* m_content = nullptr;
    KTImageView* m_image = nullptr;
    bool m_hasImage = false;
};

class KOMenuDetailBlankCell : public KTTableViewCell {
    Q_OBJECT
public:
    static const QString ReuseIdentifier; // "normalCellId"
    explicit KOMenuDetailBlankCell(QWidget* parent = nullptr);
    void setItem(const KOMenuDetailItemViewModel& item);
    QLabel* textLabel() const { return m_text; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QLabel* m_text = nullptr;
};
