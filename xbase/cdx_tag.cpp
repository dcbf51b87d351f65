/*
 * Ties a tag's parsed key and optional filter expression to its tree, and turns records into
 * encoded key bytes.
 */
#include "xbase/cdx_tag.h"

namespace xbase {

// `key_` and `tree_` read the members `header_` and `name_`, because the parameters are moved from
// by then; those two members must be initialised first.
CdxTag::CdxTag(CdxFile& file, std::string name, std::uint32_t headerOffset, CdxTagHeader header,
               CdxKeyFormat format)
    : name_(std::move(name)),
      header_(std::move(header)),
      format_(format),
      key_(Expression::parse(header_.keyExpression)),
      tree_(file, headerOffset, header_.keyLength, format.trail(), name_) {
    if (!header_.forExpression.empty()) for_ = Expression::parse(header_.forExpression);
}

bool CdxTag::keyOf(CdxRecordContext& ctx, const std::string& record, std::uint32_t recno,
                   std::string& key) {
    ctx.setRecord(record, recno);
    // A record the condition rejects gets no key, and `key` keeps its old content.
    if (for_ && !for_->evaluateCondition(ctx)) return false;
    cdxEncodeKey(format_, key_.evaluate(ctx), key);
    return true;
}

CdxKeyFormat CdxTag::formatOf(const Expression& key, CdxRecordContext& ctx,
                              const std::string& blankRecord) {
    ctx.setRecord(blankRecord, 0);
    return cdxFormatFor(key.evaluate(ctx));
}

}  // namespace xbase
