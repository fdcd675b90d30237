// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/services/FieldLimits.h"

namespace FieldLimits {

// Compares a text's length with a limit and words the refusal: with a limit of 50, 50 units pass
// and 51 are refused.
ServiceResult check(const QString& text, int limit, const QString& label, const QString& field)
{
    if (text.size() <= limit)
        return ServiceResult::done();
    return ServiceResult::refused(
        ServiceResult::Refusal::TooLong,
        QStringLiteral("%1最多 %2 个字符，您输入了 %3 个，请改短一些。").arg(label).arg(limit).arg(text.size()), field);
}

} // namespace FieldLimits
