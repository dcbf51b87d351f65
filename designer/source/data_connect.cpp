/*
 * Switches `source_` between the owned database source, a lent source and the expression texts;
 * only a database source that answers now has anything to connect.
 */
#include "data_connect.h"

namespace plenvo {

void TDataConnect::SelectDatabase(const QString& dataDir) {
    database_ = std::make_unique<DatabaseSource>(dataDir);
    source_ = database_.get();
    mode_ = smDatabase;
}

void TDataConnect::Use(RecordSource& source, TSourceMode mode) {
    source_ = &source;
    mode_ = mode;
    // The comparison keeps the owned database source alive when it is itself passed in.
    if (source_ != database_.get()) database_.reset();
}

void TDataConnect::Release(const RecordSource& source) {
    if (source_ == &source) source_ = &texts_;
}

bool TDataConnect::Connect() {
    return database_ && source_ == database_.get() ? database_->Connect() : true;
}

}  // namespace plenvo
