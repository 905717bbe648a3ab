#pragma once

#include "frame/testing/fake_platform.h"
#include "frame/testing/sandbox.h"
#include "morvath/form1.h"

#include <QPushButton>
#include <gtest/gtest.h>
#include <memory>

// Morvath's window started in a sandbox, with a fake platform answering its dialog: the
// fixture of its tests on each system.
class Morvath : public ::testing::Test {
protected:
    void SetUp() override {
        platform.setProgramFolder(sandbox.programFolder());
        form = std::make_unique<Form1>(platform);
        form->start();
    }

    frame::TextBox* text1() const { return form->findChild<frame::TextBox*>("Text1"); }
    QPushButton* button(const char* name) const { return form->findChild<QPushButton*>(name); }
    void pressOpen() const { button("Command1")->click(); }

    frame::testing::Sandbox sandbox;
    frame::testing::FakePlatform platform;
    std::unique_ptr<Form1> form;
};
