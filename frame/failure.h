#pragma once

#include <QString>
#include <exception>
#include <string>

namespace frame {

// A platform operation that failed: the system's error number (errno on POSIX, never 0)
// and a French description for the user.
class Failure : public std::exception {
public:
    Failure(int number, QString description);

    int number() const { return number_; }
    const QString& description() const { return description_; }
    const char* what() const noexcept override { return utf8_.c_str(); }

    // A failure built from errno (or another system error number) and the object it concerns:
    // "Impossible de copier « a.gif » : Aucun fichier ou dossier de ce type".
    static Failure fromErrno(int number, const QString& action, const QString& object);

private:
    int number_;
    QString description_;
    std::string utf8_;
};

// The Continue handling: every operation that may be skipped goes through run(), which swallows
// a Failure and keeps its number. Creating the object arms the handling, so the number starts at 0.
class Continue {
public:
    template <class Operation> void run(Operation&& operation) {
        try {
            operation();
        } catch (const Failure& failure) {
            lastFailure_ = failure.number();
        }
    }
    int lastFailure() const { return lastFailure_; }

private:
    int lastFailure_ = 0;
};

} // namespace frame
