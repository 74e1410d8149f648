#pragma once
// The head of a sales document page that every composer shares: the header border (inline through
// the title or above the grid) and the company information placed at a fixed position.

#include "foundation/store/data_record.h"
#include "layout/page_frame.h"
#include "layout/text_block_grid.h"

// Inches below the header border and above the footer border, by border style 1..8 (0 otherwise).
double BorderGap(int style);

// The header border of the style from *y: through the middle of the title when the style puts it
// inline and the grid's header row holds the title (y stays), else at *y, which then moves below it.
void DrawDocumentHeaderBorder(LLayoutPage page, const DocumentPageMargins& margins, const LTemplateRecord& style,
                              const TextBlockGrid& grid, const char* title, int cellWidth, int* y);

// Where the company information goes.
struct CompanyPlacement {
  bool placed = false;      // the style's CompanyInfoLeft / CompanyInfoTop give a position
  bool positioned = false;  // Options' CompanyInfoPositioningEnabled
  bool InGrid() const { return !placed && !positioned; }
};
CompanyPlacement ReadCompanyPlacement(LLayoutPage page, const LTemplateRecord& style, const LDataRecord& options);

// Draws the company information at its fixed position, when it has one.
void DrawPositionedCompanyInfo(LLayoutPage page, const CompanyPlacement& placement, const LTemplateRecord& style,
                               const LDataRecord& options, LDataRecord& company, int cellWidth, double logoHeight,
                               bool envelope, bool includesLogo);

// What every composer's grid draws alike: the title (kind 1), the company information (kind 2,
// unless placed at a fixed position) and the logo (kind 4, unless positioned). True when the kind
// is one of these (drawn or left out), false for the composer's own kinds.
struct CompanyBlocks {
  const CompanyPlacement& placement;
  LDataRecord& company;
  const char* title;
  double logoHeight;
  bool envelope;
  bool includesLogo;
};
bool DrawCommonGridBlock(LLayoutPage page, const LTemplateRecord& style, const CompanyBlocks& blocks, int kind, int x,
                         int* y, int width);
