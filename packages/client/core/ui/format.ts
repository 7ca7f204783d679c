export function designPx(n: number): string {
  return `${n}px`;
}

// Characters a writer counts: everything but white space, in UTF-16 units
// (a character outside the Basic Multilingual Plane counts twice).
export function charCount(text: string): number {
  return text.replace(/\s/g, "").length;
}

const pad = (n: number) => String(n).padStart(2, "0");

// Local date and time as 2026-03-07 09:05.
export function formatDateTime(time: string | number | Date): string {
  const date = new Date(time);
  return (
    `${date.getFullYear()}-${pad(date.getMonth() + 1)}-${pad(date.getDate())} ` +
    `${pad(date.getHours())}:${pad(date.getMinutes())}`
  );
}

// The same with seconds, 2026-03-07 09:05:42, to tell apart times of one minute.
export function formatDateTimeSeconds(time: string | number | Date): string {
  return `${formatDateTime(time)}:${pad(new Date(time).getSeconds())}`;
}
