import { useT } from "../../core/i18n/useT";
import { runningTotals, type DayFigures } from "../../data/writing/writingStats";

const WIDTH = 600;
const HEIGHT = 180;
const PAD_TOP = 12;
const PAD_BOTTOM = 22;
const PLOT = HEIGHT - PAD_TOP - PAD_BOTTOM;

// The last days drawn as bars of words added and a line of the running
// total, each on its own scale; the same figures as a table for screen
// readers and for anyone who wants the numbers.
export function WritingChart({ total, perDay }: { total: number; perDay: readonly DayFigures[] }) {
  const t = useT();
  const totals = runningTotals(total, perDay);
  const slot = WIDTH / Math.max(1, perDay.length);
  const maxAdded = Math.max(1, ...perDay.map((day) => day.added));
  const low = Math.min(...totals);
  const high = Math.max(...totals);
  const totalY = (value: number) =>
    PAD_TOP + (high === low ? PLOT / 2 : PLOT - ((value - low) / (high - low)) * PLOT);
  const line = totals
    .map((value, index) => `${(index * slot + slot / 2).toFixed(1)},${totalY(value).toFixed(1)}`)
    .join(" ");
  const first = perDay[0]?.date ?? "";
  const last = perDay[perDay.length - 1]?.date ?? "";

  return (
    <figure className="goals-chart">
      <svg
        viewBox={`0 0 ${WIDTH} ${HEIGHT}`}
        role="img"
        aria-label={t("goals.chartLabel")}
        preserveAspectRatio="none"
        className="goals-chart-svg"
      >
        <line x1={0} x2={WIDTH} y1={PAD_TOP + PLOT} y2={PAD_TOP + PLOT} className="goals-chart-axis" />
        {perDay.map((day, index) => {
          const height = (day.added / maxAdded) * PLOT;
          return (
            <rect
              key={day.date}
              className="goals-chart-bar"
              x={index * slot + slot * 0.15}
              y={PAD_TOP + PLOT - height}
              width={slot * 0.7}
              height={height}
            >
              <title>{`${day.date}: +${day.added}`}</title>
            </rect>
          );
        })}
        <polyline points={line} className="goals-chart-line" />
        <text x={0} y={HEIGHT - 6} className="goals-chart-label">
          {first.slice(5)}
        </text>
        <text x={WIDTH} y={HEIGHT - 6} textAnchor="end" className="goals-chart-label">
          {last.slice(5)}
        </text>
      </svg>
      <figcaption className="goals-chart-legend">
        <span className="goals-legend-bar" aria-hidden="true" /> {t("goals.added")}
        <span className="goals-legend-line" aria-hidden="true" /> {t("goals.runningTotal")}
      </figcaption>
      <details className="goals-chart-table">
        <summary>{t("goals.showTable")}</summary>
        <table>
          <caption className="sr-only">{t("goals.chartLabel")}</caption>
          <thead>
            <tr>
              <th scope="col">{t("goals.date")}</th>
              <th scope="col">{t("goals.added")}</th>
              <th scope="col">{t("goals.removed")}</th>
              <th scope="col">{t("goals.runningTotal")}</th>
            </tr>
          </thead>
          <tbody>
            {perDay.map((day, index) => (
              <tr key={day.date}>
                <th scope="row">{day.date}</th>
                <td>{day.added}</td>
                <td>{day.removed}</td>
                <td>{totals[index]}</td>
              </tr>
            ))}
          </tbody>
        </table>
      </details>
    </figure>
  );
}
