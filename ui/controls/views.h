#pragma once
// The views under the controls, for the windows that hold or derive from them: the view and its
// plain values (rectangles in points, key events), owner-drawn controls (LPaintControl), the scroll
// view, the pull-down list, the control views with the date picker's value model, and the view
// metrics that the drawing layer asks of the views.

#include "platform/backend/peer_types.h"
#include "platform/views/color_chooser.h"
#include "platform/views/controls.h"
#include "platform/views/date_picker.h"
#include "platform/views/paint_control.h"
#include "platform/views/popup_button.h"
#include "platform/views/scroll_view.h"
#include "platform/views/view.h"
