/*
 * Gives overlay tests a visible main window and a clock that moves only when told to, and takes
 * the window down, pending deletions included, before the clock goes.
 */
#pragma once

#include <QApplication>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

#include "KTManualScheduler.h"
#include "KTViewController.h"
#include "KTWindow.h"
#include "widgets/KOWindowCate.h"

// A key window on the manual clock: the host of alerts, cards and HUDs.
class OverlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        clock = KTManualScheduler::installNew();
        window = std::make_unique<KTWindow>();
        window->makeKeyAndVisible();
        KOWindowCate::setMainWindow(window.get());
    }
    void TearDown() override {
        window.reset();
        flushDeletes();
        KTScheduler::install(nullptr);
    }
    static void flushDeletes() {
        // Deferred deletions are sent by hand, because processEvents alone does not carry them out
        // when no event loop is running.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }
    std::shared_ptr<KTManualScheduler> clock;
    std::unique_ptr<KTWindow> window;
};
