#pragma once
// The field tables of the forms that read and write through one (form_edits.h), with their
// values types' layouts: the list a new form's table joins, so that the check of every table
// against its values type walks it too.
//
// Thread safety: reentrant.

#include <vector>

#include "business/context/form_edits.h"

std::vector<LFormTableLayout> LRegisteredFormLayouts();
