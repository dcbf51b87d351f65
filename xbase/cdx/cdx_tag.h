// One tag of a compound index: its header, its parsed key and FOR expressions and its tree.
//
// A tag is owned by the `CdxIndex` that read it from the tag directory. `keyOf` evaluates
// the key of a record (false when the FOR clause leaves the record out), in the format the
// header and the key expression's type give (cdx_key.h); a NULL key is stored in a nullable
// tag (option 0x02) and refused with Error 9 by any other. Used by one thread at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "xbase/cdx/cdx_key.h"
#include "xbase/cdx/cdx_record_context.h"
#include "xbase/cdx/cdx_tag_header.h"
#include "xbase/cdx/cdx_tree.h"
#include "xbase/expr/expr_compiled.h"

namespace xbase {

class CdxTag {
  public:
    // format: the key type found by evaluating the key expression on a blank record.
    CdxTag(CdxFile& file, std::string name, std::uint32_t headerOffset, CdxTagHeader header,
           CdxKeyFormat format);

    const std::string& name() const { return name_; }
    const CdxTagHeader& header() const { return header_; }
    const CdxKeyFormat& format() const { return format_; }
    bool descending() const { return header_.descending; }
    bool unique() const { return header_.unique(); }
    bool candidate() const { return header_.candidate(); }
    CdxTree& tree() { return *tree_; }
    // The tag's header now lives at headerOffset (after the file was rebuilt).
    void moveTo(std::uint32_t headerOffset);

    // A tag that cannot be kept right (its expressions do not parse, its key length differs
    // from its expression's, its stored keys are not the ones computed: another collation) stays
    // readable in the file but is refused as an order and for updates (Error 114 with the reason).
    void markUnusable(std::string why) { unusable_ = std::move(why); }
    const std::string& unusable() const { return unusable_; }
    void requireUsable() const;

    bool keyOf(CdxRecordContext& ctx, const std::string& record, std::uint32_t recno,
               std::string& key);

    // The key format a key expression calls for, from its value on a blank record.
    static CdxKeyFormat formatOf(const Expression& key, CdxRecordContext& ctx,
                                 const std::string& blankRecord);
    // Whether the key expression gives NULL on nullRecord (every nullable field NULL): then
    // the tag is nullable.
    static bool yieldsNull(const Expression& key, CdxRecordContext& ctx,
                           const std::string& nullRecord);

  private:
    std::string name_;
    CdxTagHeader header_;
    CdxKeyFormat format_;
    std::optional<Expression> key_;  // empty when the tag's key expression does not parse
    std::optional<Expression> for_;
    CdxFile& file_;
    std::unique_ptr<CdxTree> tree_;
    std::string unusable_;
};

}  // namespace xbase
