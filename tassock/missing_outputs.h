#pragma once

#include "frame/files/file_times.h"

#include <QStringList>
#include <vector>

namespace tassock {

// The conversions whose output is missing from folder (Windows form, without its last
// backslash), where every output of the run was to lie: conversion k (entry k) expected the file
// outputs[k], and started at starts[k]. An output counts when a file of its name, in any letter
// case, was written since its conversion started, and no later conversion of the run gave the
// same name (that one replaced it). Gives the numbers k, in order. The folder is read once, and
// of its names only the expected ones are looked at, so that a folder of many files costs little
// more than its reading.
std::vector<qsizetype> missingOutputs(const QString& folder, const QStringList& outputs,
                                      const std::vector<frame::files::FileTime>& starts);

} // namespace tassock
