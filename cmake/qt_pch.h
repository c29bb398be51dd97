#pragma once
// The Qt and standard headers nearly every widget source includes. Kept small on
// purpose: every compile maps the whole precompiled header, so umbrella headers
// (QtWidgets, QtGui) cost more per file than parsing what a file really uses.
#include <QtCore/qobject.h>
#include <QtCore/qpointer.h>
#include <QtCore/qstring.h>
#include <QtCore/qtimer.h>
#include <QtCore/qvariant.h>
#include <QtCore/qvariantanimation.h>
#include <QtGui/qaccessible.h>
#include <QtGui/qcolor.h>
#include <QtGui/qevent.h>
#include <QtGui/qfont.h>
#include <QtGui/qfontmetrics.h>
#include <QtGui/qpainter.h>
#include <QtGui/qpainterpath.h>
#include <QtWidgets/qabstractbutton.h>
#include <QtWidgets/qaccessiblewidget.h>
#include <QtWidgets/qapplication.h>
#include <QtWidgets/qboxlayout.h>
#include <QtWidgets/qlabel.h>
#include <QtWidgets/qstyle.h>
#include <QtWidgets/qwidget.h>
#include <functional>
#include <memory>
#include <string>
#include <vector>
