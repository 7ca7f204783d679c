import { memo } from "react";
import { useT } from "../../core/i18n/useT";
import { Button } from "../../core/ui/Button";
import { cn } from "../../core/ui/cn";
import { IconButton } from "../../core/ui/IconButton";
import { Markdown } from "../../core/ui/Markdown";
import type { Turn, TurnAnswer } from "../../data/types";
import { neighbourAnswer } from "./subject";

interface StreamingBubbleProps {
  content: string;
  thinking: string;
  thinkingOpen: boolean;
  onToggleThinking: () => void;
}

// The answer being written: its thinking stays open until the answer starts.
export function StreamingBubble({ content, thinking, thinkingOpen, onToggleThinking }: StreamingBubbleProps) {
  const t = useT();
  const showBox = content === "" || thinkingOpen;
  return (
    <div className="bubble-ai ai-streaming">
      {thinking && (
        <>
          <button
            type="button"
            className="thinking-header text-xs text-muted"
            aria-expanded={showBox}
            onClick={onToggleThinking}
          >
            {content ? t("ai.thinking") : t("ai.thinkingInProgress")}{" "}
            <span aria-hidden="true">{showBox ? "▾" : "▸"}</span>
          </button>
          {showBox && <div className="thinking-box">{thinking}</div>}
        </>
      )}
      {content && <Markdown content={content} />}
    </div>
  );
}

interface AnswerProps {
  answer: TurnAnswer;
  revisionCheck: boolean;
  visible: boolean;
  position: number;
  count: number;
  thinkingOpen: boolean;
  showThinking: boolean;
  streaming: boolean;
  onToggleThinking: (answerId: string) => void;
  onSwitch: (step: -1 | 1) => void;
  onRetry: () => void;
}

const Answer = memo(function Answer({
  answer,
  revisionCheck,
  visible,
  position,
  count,
  thinkingOpen,
  showThinking,
  streaming,
  onToggleThinking,
  onSwitch,
  onRetry,
}: AnswerProps) {
  const t = useT();
  return (
    // Every answer stays drawn, so switching between them is immediate.
    <div className="bubble-ai" style={visible ? undefined : { display: "none" }} data-answer-id={answer.id}>
      {revisionCheck && <div className="answer-revision-check text-xs">{t("ai.revisionCheckMark")}</div>}
      {showThinking && answer.thinking && (
        <>
          <button
            type="button"
            className="thinking-header text-xs text-muted"
            aria-expanded={thinkingOpen}
            onClick={() => onToggleThinking(answer.id)}
          >
            {t("ai.thinking")} <span aria-hidden="true">{thinkingOpen ? "▾" : "▸"}</span>
          </button>
          {thinkingOpen && <div className="thinking-box">{answer.thinking}</div>}
        </>
      )}
      <Markdown content={answer.content} />
      {answer.stopped && <div className="answer-stopped text-xs text-muted">{t("ai.answerStopped")}</div>}
      <div className="ai-disclaimer text-xs text-muted">{t("ai.disclaimer")}</div>
      <div className="flex items-center mt-2">
        {count > 1 && (
          <span className="answer-switch text-xs text-muted flex items-center gap-1">
            <button
              type="button"
              className="answer-prev"
              aria-label={t("ai.previousAnswer")}
              title={t("ai.previousAnswer")}
              onClick={() => onSwitch(-1)}
            >
              {"<"}
            </button>
            <span className="tabular-nums">
              {position + 1}/{count}
            </span>
            <button
              type="button"
              className="answer-next"
              aria-label={t("ai.nextAnswer")}
              title={t("ai.nextAnswer")}
              onClick={() => onSwitch(1)}
            >
              {">"}
            </button>
          </span>
        )}
        <span className="flex-1" />
        <IconButton
          icon="refresh"
          size={24}
          className={cn("answer-retry text-muted", streaming && "inert")}
          label={t("ai.retry")}
          disabled={streaming}
          onClick={onRetry}
        />
      </div>
    </div>
  );
});

interface TurnRowProps {
  turn: Turn;
  noteText: string;
  // Set while this turn is being answered again: the bubble takes the answers' place.
  retryStream: { content: string; thinking: string } | null;
  streamThinkingOpen: boolean;
  onToggleStreamThinking: () => void;
  openThinking: ReadonlySet<string>;
  onToggleThinking: (answerId: string) => void;
  showThinking: boolean;
  streaming: boolean;
  onSelectAnswer: (turn: Turn, index: number) => void;
  onRetry: (turnId: string) => void;
}

export const TurnRow = memo(function TurnRow({
  turn,
  noteText,
  retryStream,
  streamThinkingOpen,
  onToggleStreamThinking,
  openThinking,
  onToggleThinking,
  showThinking,
  streaming,
  onSelectAnswer,
  onRetry,
}: TurnRowProps) {
  const t = useT();
  const hidden = turn.question.questionVisible === false;
  const count = turn.answers.length;
  return (
    <div className="turn-row" data-turn-id={turn.id}>
      {hidden ? (
        <div className="flex justify-center">
          <div className="bubble-note">{turn.revisionCheck ? t("ai.submittedRevisionCheck") : noteText}</div>
        </div>
      ) : (
        <div className="flex justify-end">
          <div className="bubble-user whitespace-pre-wrap">{turn.question.content}</div>
        </div>
      )}
      {retryStream ? (
        <div className="turn-answers">
          <StreamingBubble
            content={retryStream.content}
            thinking={retryStream.thinking}
            thinkingOpen={streamThinkingOpen}
            onToggleThinking={onToggleStreamThinking}
          />
        </div>
      ) : count === 0 ? (
        // A request that failed before any answer came can be sent again.
        !streaming && (
          <div className={cn("flex mt-1", hidden ? "justify-center" : "justify-end")}>
            <Button variant="outline" size="sm" className="turn-send-again" onClick={() => onRetry(turn.id)}>
              {t("ai.sendAgain")}
            </Button>
          </div>
        )
      ) : (
        <div className="turn-answers">
          {turn.answers.map((answer, index) => (
            <Answer
              key={answer.id}
              answer={answer}
              revisionCheck={turn.revisionCheck === true}
              visible={index === turn.currentAnswerIndex}
              position={index}
              count={count}
              thinkingOpen={openThinking.has(answer.id)}
              showThinking={showThinking}
              streaming={streaming}
              onToggleThinking={onToggleThinking}
              onSwitch={(step) => onSelectAnswer(turn, neighbourAnswer(index, count, step))}
              onRetry={() => onRetry(turn.id)}
            />
          ))}
        </div>
      )}
    </div>
  );
});
