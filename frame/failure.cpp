/*
 * Builds exceptions holding their text as both QString and UTF-8.
 */
#include "frame/failure.h"

#include "oslib/error_texts.h"

#include <utility>

namespace frame {

// utf8_ reads description_, so description_ must stay declared first.
Failure::Failure(int number, QString description)
    : number_(number), description_(std::move(description)), utf8_(description_.toStdString()) {}

// A single arg() call keeps a "%3" inside a file name literal.
Failure Failure::fromErrno(int number, const QString& action, const QString& object) {
    return Failure(number,
                   QStringLiteral("%1 « %2 » : %3")
                       .arg(action, object, QString::fromStdString(oslib::describe_error(number))));
}

} // namespace frame
