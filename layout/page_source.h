#pragma once
// The page source a composer is handed to the print panel and preview window by: it draws the
// held job with the composer's canvas variant. The caller keeps the job alive while the source is
// in use.

#include "graphics/paint_device.h"

template <typename Job, auto Compose>
class LComposerPageSource : public LPrintPageSource {
 public:
  explicit LComposerPageSource(const Job& job) : m_job(job) {}
  void Draw(LCanvasPageDevice* device) override { Compose(device, m_job); }

 private:
  const Job& m_job;
};
