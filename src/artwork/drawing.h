#pragma once

#include <QPainter>

// Each function paints one picture in its design coordinates (pixels at 1x);
// the caller scales the painter for the larger versions.
namespace artwork {

void DrawAbout(QPainter& p);
void DrawCancel(QPainter& p);
void DrawSpeed(QPainter& p);
void DrawRun(QPainter& p);
void DrawPause(QPainter& p);
void DrawPlay(QPainter& p);
void DrawCopy(QPainter& p);
void DrawOpenFolder(QPainter& p);
void DrawFullScreen(QPainter& p);
void DrawEdit(QPainter& p);

void DrawHandMarker(QPainter& p);
void DrawSpeedDialogIcon(QPainter& p);
void DrawCopyDialogIcon(QPainter& p);
void DrawCopyFolderPicture(QPainter& p);
void DrawAboutDialogIcon(QPainter& p);

void DrawAppIcon(QPainter& p);
void DrawLogo(QPainter& p);
void DrawErrorPicture(QPainter& p);
void DrawHomePageButton(QPainter& p);
void DrawProductPicture(QPainter& p);

}  // namespace artwork
