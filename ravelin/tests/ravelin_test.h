#pragma once

#include "frame/testing/child.h"
#include "frame/testing/fake_platform.h"
#include "frame/testing/sandbox.h"
#include "ravelin/form1.h"

#include <QPushButton>
#include <gtest/gtest.h>
#include <memory>

// Ravelin's window in a sandbox, with a fake platform answering its dialog: what its tests on
// each system share. Each system's fixture starts the window when its tests want it.
class RavelinWindow : public ::testing::Test {
protected:
    RavelinWindow() { platform.setProgramFolder(sandbox.programFolder()); }

    void startProgram() {
        form = std::make_unique<Form1>(platform);
        form->start();
    }
    template <class W = QWidget> W* child(const char* name) const {
        return frame::testing::child<W>(*form, name);
    }
    QString text(const char* name) const { return child<frame::TextBox>(name)->text(); }
    bool shown(const char* name) const { return !child(name)->isHidden(); }
    void pressOpen() const { child<QPushButton>("Command1")->click(); }
    void choose(const QString& path) {
        platform.answerDialog(path);
        pressOpen();
    }

    frame::testing::Sandbox sandbox;
    frame::testing::FakePlatform platform;
    std::unique_ptr<Form1> form;
};
