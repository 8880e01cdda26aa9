/*
 * Checks that a delegate which is a QObject reads as null once deleted, while a plain one stays
 * set until it is replaced.
 */
#include "KTWeakDelegate.h"

#include <QObject>
#include <gtest/gtest.h>

namespace {

class Listener {
public:
    virtual ~Listener() = default;
    virtual void heard() = 0;
};

class ObjectListener : public QObject, public Listener {
public:
    void heard() override {}
};

class PlainListener : public Listener {
public:
    void heard() override {}
};

TEST(WeakDelegate, AnObjectDelegateIsForgottenWhenDestroyedAPlainOneIsKept) {
    KTWeakDelegate<Listener> weak;
    EXPECT_EQ(weak.get(), nullptr);

    auto* object = new ObjectListener;
    weak.set(object);
    EXPECT_EQ(weak.get(), object);
    delete object;
    EXPECT_EQ(weak.get(), nullptr);

    PlainListener plain;
    weak.set(&plain);
    EXPECT_EQ(weak.get(), &plain);
    // A plain listener can't announce its own end, so clearing it by hand is the way out.
    weak.set(nullptr);
    EXPECT_EQ(weak.get(), nullptr);
}

} // namespace
