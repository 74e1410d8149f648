/*
 * Holds the process-wide backend and supplies text metrics built on MeasureSystemText.
 * LInstallBackend also records its caller as the main thread, so it must be called from that
 * thread; until then LIsMainThread answers false. Other font sizes are scaled from the 13-point
 * system font.
 */
#include <pthread.h>

#include <atomic>
#include <string>

#include "platform/backend/backend.h"
#include "platform/backend/text_wrap.h"
#include "platform/backend/window_peer.h"

namespace {
std::atomic<LBackend*> g_backend{nullptr};
pthread_t g_mainThread;
std::atomic<bool> g_hasMainThread{false};
}  // namespace

void LInstallBackend(LBackend* backend) {
  if (backend) {
    g_mainThread = pthread_self();
    // Set after the thread id, so that a thread which reads true also sees the id.
    g_hasMainThread.store(true);
  }
  g_backend.store(backend);
}

LBackend* LGetBackend() { return g_backend.load(); }

bool LIsMainThread() {
  return g_hasMainThread.load() && pthread_equal(pthread_self(), g_mainThread);
}

int LTextMetrics::CountSystemTextLines(const char* utf8, double widthPoints) {
  if (!utf8 || !*utf8) return 0;
  auto width = [this](const std::string& t) {
    double w = 0, h = 0;
    MeasureSystemText(t.c_str(), &w, &h);
    return w;
  };
  int lines = 0;
  LWrapAtBlanks(utf8, widthPoints, width, [&lines](const std::string&) { ++lines; });
  return lines;
}

namespace {
constexpr double kLSystemFontPoints = 13;
double PointsOf(const LControlFontStyle& font) { return font.points > 0 ? font.points : kLSystemFontPoints; }
}  // namespace

void LTextMetrics::MeasureText(const LControlFontStyle& font, const char* utf8, double* width, double* height) {
  double w = 0, h = 0;
  MeasureSystemText(utf8 ? utf8 : "", &w, &h);
  double factor = PointsOf(font) / kLSystemFontPoints;
  *width = w * factor;
  *height = h * factor;
}

void LTextMetrics::FontMetrics(const LControlFontStyle& font, double* ascender, double* descender) {
  *ascender = 0.8 * PointsOf(font);
  *descender = 0.2 * PointsOf(font);
}

int LTextMetrics::CountTextLines(const LControlFontStyle& font, const char* utf8, double widthPoints) {
  // Scales the available width instead of the text: 26-point text in 200 points wraps like
  // 13-point text in 100.
  return CountSystemTextLines(utf8, widthPoints * kLSystemFontPoints / PointsOf(font));
}
