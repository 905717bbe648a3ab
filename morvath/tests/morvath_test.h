#pragma once

#include "frame/testing/fake_platform.h"
#include "frame/testing/sandbox.h"
#include "frame/testing/text_fit.h"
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
    // Every text fits its box in the fonts found, with each message Text1 shows.
    void expectTextsFit() const {
        for (const char* message :
             {"Conversion impossible", "Erreur N°: 13", "Résultat en C:\\Images"}) {
            text1()->setText(QString::fromUtf8(message));
            const QStringList misfits = frame::testing::textsThatDoNotFit(form.get());
            EXPECT_TRUE(misfits.isEmpty()) << misfits.join('\n').toStdString();
        }
    }

    frame::testing::Sandbox sandbox;
    frame::testing::FakePlatform platform;
    std::unique_ptr<Form1> form;
};
