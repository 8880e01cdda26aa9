#include <gtest/gtest.h>

#include "KTViewController.h"

#include <QLineEdit>
#include <QPointer>

namespace {

// A page whose view's parts signal to it: a field's end of editing and a part's going. The slots
// count on the side, so that a slot run on the half-destroyed page is seen without touching it.
class SignalledPage : public KTViewController {
public:
    explicit SignalledPage(int* heard) : m_heard(heard) {}
    QLineEdit* field = nullptr;

protected:
    void viewDidLoad() override {
        field = new QLineEdit(view());
        int* heard = m_heard;
        connect(field, &QLineEdit::editingFinished, this, [heard]() { ++*heard; });
        connect(field, &QObject::destroyed, this, [heard]() { ++*heard; });
        auto* part = new QObject(view());
        connect(part, &QObject::destroyed, this, [heard]() { ++*heard; });
    }

private:
    int* m_heard;
};

// The view goes with its page, after the page's own members: what its parts send on their way
// out never reaches the page any more (a slot there would run on destroyed members).
TEST(ViewControllerTeardown, TheViewsPartsNoLongerReachThePageWhileItIsDestroyed) {
    int heard = 0;
    auto* page = new SignalledPage(&heard);
    QPointer<QWidget> view = page->view();
    ASSERT_NE(page->field, nullptr);
    emit page->field->editingFinished();
    EXPECT_EQ(heard, 1) << "the page hears its field while it lives";
    delete page;
    EXPECT_TRUE(view.isNull());
    EXPECT_EQ(heard, 1) << "a part of the view reached the page while it was destroyed";
}

} // namespace
