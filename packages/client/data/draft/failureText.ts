import { t } from "../../core/i18n/t";
import type { MessageKey } from "../../core/i18n/messages/zh";
import { errCodeOf } from "../../core/rpc/rpc";

// What a failed call tells the writer: the server's own words whenever it
// answered with an error code (a full disk, a text too large, a paragraph
// deleted meanwhile), since a plain "please retry" would not help there;
// otherwise (no answer, a time-out) our `fallback`.
export function failureText(error: unknown, fallback: MessageKey): string {
  if (errCodeOf(error) && error instanceof Error && error.message) return error.message;
  return t(fallback);
}
