#pragma once

#include <QWidget>

// The shading strip along a recipe card's bottom ("menu_img_bgshadow" stretched over the strip):
// it keeps the white name readable on any picture.
class KOMenuCellBottomView : public QWidget {
    Q_OBJECT
public:
    explicit KOMenuCellBottomView(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
