#pragma once

#include <QLineEdit>
#include <functional>

#include "KTAnimator.h"
#include "KTBoxView.h"

class KTButton;
class QLabel;

// The large-title bar of the recipe pages and the modes tab. Browsing: title at the left,
// search field beside it, cancel button waiting beyond the right edge. Searching: title slid
// out to the left, field widened to the left edge, cancel button in at the right. The bar only
// lays itself out and animates between the two; focus, search and the cancel button's fade are
// the page's work.
class KOMenuSearchNavigationBar : public KTBoxView {
    Q_OBJECT
public:
    explicit KOMenuSearchNavigationBar(QWidget* parent = nullptr);

    QLabel* titleLab() const { return m_titleLab; }
    KTBoxView* bgView() const { return m_bgView; }
    KTButton* cancelBtn() const { return m_cancelBtn; }
    QLineEdit* textField() const { return m_textField; }
    QLabel* searchIcon() const { return m_icon; }
    std::function<void()> cancelBtnBlock;

    // A title offset of exactly 16 picks the browsing layout, any other the searching one; NaN
    // in either number changes nothing and never calls the block.
    void animateToTitleLeftOffset(double titleLeftOffset, double bgRightOffset,
                                  std::function<void()> complete);
    void cancelAction();

    bool isSearching() const { return m_searching; }
    // The title is at least this wide, and always as wide as its text needs: a longer
    // translation widens it rather than being cut. The bar lays out its own title; a page sets
    // the floor here instead of placing the label itself.
    void setTitleMinimumWidth(double width);
    // The search key works only while the field holds text.
    bool isReturnKeyEnabled() const { return !m_textField->text().isEmpty(); }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Frames {
        QRectF title, cancel, bg;
    };
    Frames framesFor(bool searching) const;
    void apply(const Frames& f);
    // The clear button: only while the field is being edited and holds text.
    void updateClearButton();

    QLabel* m_titleLab;
    KTBoxView* m_bgView;
    KTButton* m_cancelBtn;
    QLineEdit* m_textField;
    QLabel* m_icon;
    bool m_searching = false;
    double m_titleMinimumWidth = 103;
    KTAnimationHandle m_animation;
    std::function<void()> m_pendingComplete;
};
