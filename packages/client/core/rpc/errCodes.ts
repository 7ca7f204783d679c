// Every errCode the local server may answer a call with (its own list is in
// server/src/errors/api_error.h). Compare a failure's code with these names,
// never with a bare text.
export const ErrCode = {
  BadRequest: "BAD_REQUEST",
  UnknownAction: "UNKNOWN_ACTION",
  NotFound: "NOT_FOUND",
  WrongDocument: "WRONG_DOCUMENT",
  TooLarge: "TOO_LARGE",
  InvalidSetting: "INVALID_SETTING",
  DiskFull: "DISK_FULL",
  ReadOnly: "READ_ONLY",
  Storage: "STORAGE_ERROR",
  Starting: "STARTING",
  Internal: "INTERNAL",
  AiBadBaseUrl: "AI_BAD_BASE_URL",
  AiNoModel: "AI_NO_MODEL",
  AiNoApiKey: "AI_NO_API_KEY",
  AiBusy: "AI_BUSY",
  AiUnauthorized: "AI_UNAUTHORIZED",
  AiNotFound: "AI_NOT_FOUND",
  AiRateLimited: "AI_RATE_LIMITED",
  AiUpstreamError: "AI_UPSTREAM_ERROR",
  AiTimeout: "AI_TIMEOUT",
  AiInterrupted: "AI_INTERRUPTED",
  AiUnreachable: "AI_UNREACHABLE",
  AiSaveFailed: "AI_SAVE_FAILED",
  AiEmptyAnswer: "AI_EMPTY_ANSWER",
} as const;

export type ErrCode = (typeof ErrCode)[keyof typeof ErrCode];
