#pragma once

#include <QPixmap>

// The bar pictures, each loaded from the application's resources on first use and kept
// for the run; a load that gives no picture is tried again at the next use.
namespace pictures {
const QPixmap& progressbar();
const QPixmap& progressbar2();
const QPixmap& progressbar2grn();
const QPixmap& progressbar2gray();
const QPixmap& progressbarSWRbl();
const QPixmap& progressbarSWRgrn();
const QPixmap& progressbarSWRgray();
} // namespace pictures
