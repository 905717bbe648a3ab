#pragma once

#include "frame/dialog/common_dialog.h"
#include "frame/files/file_times.h"
#include "frame/files/folder_listing.h"
#include "frame/files/output_names.h"
#include "frame/files/run_lock.h"
#include "frame/window/controls.h"
#include "frame/window/form.h"

#include <QStringList>
#include <optional>
#include <vector>

class QCheckBox;
class QLabel;
class QPushButton;

// Tassock's window: turns complex GIF files into simple ones with simplgif.exe, started hidden,
// one chosen file or a whole folder one file per press, each output under a numbered name in
// c:\windows\temp. When the window closes it lists the conversions whose output is missing.
// One Tassock runs at a time.
class Form1 : public frame::Form {
    Q_OBJECT
public:
    explicit Form1(frame::Platform& platform);

protected:
    void load() override;
    void unload() override;

private:
    void Command1_Click();
    void convert();

    QPushButton* Command1;
    QPushButton* Command2;
    QLabel* Label1;
    QCheckBox* Check1;
    frame::TextBox* Text3;
    frame::TextBox* Text1;
    frame::CommonDialog CommonDialog1;

    // Conversions started in this run, and for conversion k (entry k - 1): its source, the
    // output expected from it and when it was started.
    qsizetype ctli = 0;
    QStringList sources;
    QStringList cibles;
    std::vector<frame::files::FileTime> startTimes;
    // The files of a batch's folder that could not be converted because their names hold a
    // backslash; the report lists them too.
    QStringList refusedNames;
    // Name counter: conversion k carries the number k. At exit, the anomaly-found flag.
    qint64 ctr = 0;
    // Folder of the chosen file, without the trailing backslash; the folder of a batch.
    QString chemin;
    // The GIF file that the convert step converts.
    QString source;
    // During a batch: the name of the next file to convert; empty once the listing is over.
    QString fich;
    // The listing of a batch's folder, kept open from one press to the next.
    frame::files::FolderListing listing;
    // The outputs' names in c:\windows\temp: never one that a file this run did not make has.
    frame::files::OutputNames outputNames;
    // Held for the whole run; without it the program does nothing and ends.
    std::optional<frame::RunLock> runLock;
};
