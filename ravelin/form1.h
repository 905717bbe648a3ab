#pragma once

#include "frame/dialog/common_dialog.h"
#include "frame/failure.h"
#include "frame/files/file_identity.h"
#include "frame/files/folder_listing.h"
#include "frame/files/working_copy.h"
#include "frame/launch/launch.h"
#include "frame/window/controls.h"
#include "frame/window/form.h"

#include <optional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;

// Ravelin's window: converts GIF pictures to BMP with Gif2bmp.exe, one chosen file or every GIF
// of its folder one press at a time, previews each result scaled to the screen with its size in
// pixels, and lists the GIF files that failed in c:\windows\temp\GifBmp\GifBmp.txt.
class Form1 : public frame::Form {
    Q_OBJECT
public:
    explicit Form1(frame::Platform& platform);

protected:
    void load() override;
    void unload() override;
    bool takesGivenFile(const QString& chosen) override;

private:
    void Command1_Click();
    // The folder batch: its first press, and every press that converts the next file.
    void startBatch();
    void nextFile();
    void endBatch();
    // The steps every file goes through. prepare() gives false when the file cannot be
    // converted (it is then listed already).
    bool prepare();
    void convert();
    void makeWorkingCopy();
    void waitForOutput();
    bool outputIsReady();
    void showPreview();
    void failureTail();
    void removeEmptyOutput();
    void listError();
    bool tellIfNoRoom(const frame::Failure& failure, bool& told);

    frame::TextBox* Text6;
    frame::TextBox* Text5;
    frame::TextBox* Text4;
    QCheckBox* Check1;
    QGroupBox* Frame1;
    frame::TextBox* Text2;
    frame::TextBox* Text3;
    frame::PictureBox* Picture1;
    frame::TextBox* Text1;
    QPushButton* Command2;
    QPushButton* Command1;
    QLabel* Label1;
    frame::Image* Image1;
    frame::CommonDialog CommonDialog1;

    // The screen's twips per pixel, across and down, read at Load: the preview's size in pixels.
    int tx = 0;
    int ty = 0;
    // The BMP of the current conversion: c:\windows\temp\GifBmp\ and the output name.
    QString cible;
    // The GIF being converted, as chosen or listed; empty when there is none.
    QString lpstrgif;
    // The length of the path being cut, and the position of its last backslash in it.
    qsizetype l = 0;
    qsizetype i = 0;
    // During a batch: the next name of the folder's listing, and the folder without its last
    // backslash.
    QString fich;
    QString chemin;
    // 1 once the error list must stay at exit: a file was listed, or the output folder could
    // not be made at Load.
    int ct = 0;
    // The working copy the converter reads: temp.gif in the program folder, or in the user's
    // own folder when the program folder cannot be written.
    QString source;
    // 1 when Load could not make the output folder: the next press of « Ouvrir » ends the
    // program instead of converting. Set once, at Load.
    int aiger = 0;
    // The listing of a batch's folder, kept open from one press to the next.
    frame::files::FolderListing listing;
    // The output folder and its new error list as this run made them: only these are removed.
    std::optional<frame::files::FileIdentity> madeFolder;
    std::optional<frame::files::FileIdentity> madeList;
    // The current file's output as this run made it, empty, before its converter started.
    std::optional<frame::files::FileIdentity> madeOutput;
    // Whether the user was told that the files, or the list, could not be written for want of
    // room: once is enough.
    bool toldNoRoom = false;
    bool listToldNoRoom = false;
    // The working copy at source; it removes a copy that a killed run left there.
    std::optional<frame::files::WorkingCopy> workingCopy;
    // The converter of the file being converted, while its output is awaited.
    std::optional<frame::Converter> gif2bmp;
};
