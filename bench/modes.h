#pragma once

#include <QStringList>

namespace bench {

// The folder refresh and the start-up in each folder, beside a plain read,
// match and sort of the same folder in the same process.
int Listing(const QStringList& folders);

// The program's launch to its first shown frame and its idle memory, beside a
// minimal Qt Widgets window; in FOLDER when one is given. Needs an X display.
int Startup(const QStringList& arguments);

// The full-screen view of each file, through the real window and the real
// work service, each file given five names in a scratch folder: the click
// right after the preview (its drawing scaled up, then sharp) beside
// `vipsthumbnail --size WxH` of the same file when that tool is installed;
// the click once the previewed file was prepared; a step to the prepared
// neighbour and to the last file, prepared by no one; `1` on the picture
// (its region sharp) and the memory that took over what was held before.
// Medians of rounds, each goal's outcome printed.
int FullScreen(const QStringList& files);

// The loader's goals on fixtures made at bench time in FIXTURE_DIR (kept
// there for the next run) or a scratch folder: 100 MP JPEGs and a BMP, their
// preview's and full-screen drawing's peak memory over idle, the load time,
// and hostile JPEGs beside a 24 MP photo; each goal's ratio printed.
int Loader(const QStringList& arguments);

// Today's picture kinds previewed beside their floors (a library's own tool,
// a plain Qt decode, the unrotated JPEG); pictures written into FOLDER once.
int Kinds(const QStringList& arguments);

// Each hostile file (written into a temporary folder) previewed in a process
// of its own, its time and peak memory beside a 24 MP JPEG's, against the
// goal of at most twice the JPEG's time and 256 MiB.
int Hostile(const QStringList& arguments);
// One file of the hostile mode, in the child process it starts.
int HostileChild(const QStringList& arguments);

// Per kind, a large picture's render abandoned 20 ms in: the time from the
// stop's request to the render's return, beside the whole render's, against
// the goal of 50 ms.
int Abandon(const QStringList& arguments);

}  // namespace bench
