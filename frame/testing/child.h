#pragma once

#include <QString>
#include <QWidget>
#include <gtest/gtest.h>

namespace frame::testing {

// The control of a program's window by its name; a missing one fails the test.
template <class W = QWidget> W* child(const QWidget& form, const char* name) {
    W* widget = form.findChild<W*>(QString::fromLatin1(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
}

} // namespace frame::testing
