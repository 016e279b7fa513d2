#pragma once

#include "scan/MovieScan.h"
#include "common/Result.h"

#include <QString>

#include <vector>

namespace selvaro {

// Writes the proposed movies as the CSV export writes the catalog (header
// type,ul,name,man,page,date,note; UTF-8 with a byte-order mark), so that
// import-csv reads it back once its titles are corrected. An existing file is
// never replaced.
Status WriteProposalCsv(const QString& csvFile, const std::vector<ProposedMovie>& movies);

} // namespace selvaro
