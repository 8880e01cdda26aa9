#pragma once

#include <QLineEdit>
#include <QMetaObject>

class QToolButton;

// The form field of the sign-in pages: borderless, with a thin grey underline and a red line
// that grows from the left edge while the field is being edited. Any field's end of editing
// collapses the red line (moving focus between two such fields hides the first line and then
// grows the second).
class KOMarginTextField : public QLineEdit {
    Q_OBJECT
public:
    enum ClearButtonMode : int {
        ClearButtonNever = 0,
        ClearButtonWhileEditing,
        ClearButtonUnlessEditing,
        ClearButtonAlways
    };

    explicit KOMarginTextField(QWidget* parent = nullptr);
    ~KOMarginTextField() override;

    QWidget* lineView() const { return m_lineView; }
    QWidget* redLineView() const { return m_redLineView; }

    // Text and editing areas are the whole bounds.
    static QRect textRectForBounds(const QRect& bounds) { return bounds; }
    static QRect editingRectForBounds(const QRect& bounds) { return bounds; }
    // A square of the field's height whose left edge lies 36 points left of the right edge.
    static QRect clearButtonRectForBounds(const QRect& bounds);

    void setClearButtonMode(int mode);
    int clearButtonMode() const { return m_clearMode; }
    // Null until the button is first shown.
    QToolButton* clearButton() const { return m_clearButton; }

    void textFieldTextDidBeginEditing();
    void textFieldTextDidEndEditing();

    // The red line's frame as laid out (its width animates while growing).
    QRect redLineFrame() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void viewsLayout();
    void makeClearButton();
    void placeLines();
    void updateClearButton();

    QWidget* m_lineView = nullptr;
    QWidget* m_redLineView = nullptr;
    QToolButton* m_clearButton = nullptr;
    int m_clearMode = ClearButtonNever;
    double m_redProgress = 0; // 0: zero width at the left edge, 1: full width
    QMetaObject::Connection m_focusConnection;
};
