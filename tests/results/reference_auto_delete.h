#pragma once
// Auto delete as it was first written: one pass per row of the list, each taking the top row
// below the rows that stay and removing its file through DeleteFromPair, the list changed row
// by row. The reference for the batched walk (results/deletion.cpp) in the tests and the
// benchmark.

#include "results/deletion.h"

namespace duovex::test {

AutoDeleteResult ReferenceAutoDelete(Status& status, WorkingSets& sets, const Settings& settings,
                                     const RemovalSetup& setup);

}  // namespace duovex::test
