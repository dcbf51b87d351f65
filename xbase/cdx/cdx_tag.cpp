/*
 * Turns a record into the key its tag stores. The constructor parses the expressions and builds
 * the tree; keyOf then points the shared context at the record, tests the FOR clause, evaluates
 * the key expression and encodes the result.
 */
#include "xbase/cdx/cdx_tag.h"

#include "xbase/base/error.h"

namespace xbase {

CdxTag::CdxTag(CdxFile& file, std::string name, std::uint32_t headerOffset, CdxTagHeader header,
               CdxKeyFormat format)
    : name_(std::move(name)), header_(std::move(header)), format_(format), file_(file) {
    // A parse failure is kept as text instead of thrown on, so the tag still gets its tree and
    // requireUsable throws later.
    try {
        key_.emplace(Expression::parse(header_.keyExpression));
        if (!header_.forExpression.empty()) for_ = Expression::parse(header_.forExpression);
    } catch (const Error& e) {
        unusable_ = "Tag " + messageText(name_) + ": " + e.what();
    }
    moveTo(headerOffset);
}

void CdxTag::moveTo(std::uint32_t headerOffset) {
    // The old tree is destroyed here, so references got from tree() before are dead.
    tree_ =
        std::make_unique<CdxTree>(file_, headerOffset, header_.keyLength, format_.trail(), name_);
}

void CdxTag::requireUsable() const {
    if (!unusable_.empty()) throw Error(err::kIndexCorrupt, unusable_);
}

bool CdxTag::keyOf(CdxRecordContext& ctx, const std::string& record, std::uint32_t recno,
                   std::string& key) {
    // Has to come first: key_ is empty when its expression did not parse.
    requireUsable();
    ctx.setRecord(record, recno);
    if (for_ && !for_->evaluateCondition(ctx)) return false;
    const Value& v = key_->evaluate(ctx);
    // Only a nullable tag has a key for NULL (its marker byte 0x00).
    if (v.isNull() && !format_.nullable)
        throw Error(err::kTypeMismatch,
                    "Tag " + messageText(name_) + ": NULL-Werte können nicht indiziert werden");
    cdxEncodeKey(format_, v, key);
    return true;
}

CdxKeyFormat CdxTag::formatOf(const Expression& key, CdxRecordContext& ctx,
                              const std::string& blankRecord) {
    ctx.setRecord(blankRecord, 0);
    return cdxFormatFor(key.evaluate(ctx));
}

bool CdxTag::yieldsNull(const Expression& key, CdxRecordContext& ctx,
                        const std::string& nullRecord) {
    ctx.setRecord(nullRecord, 0);
    return key.evaluate(ctx).isNull();
}

}  // namespace xbase
