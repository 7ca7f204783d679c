import { fireEvent, render, screen } from "@testing-library/react";
import { useState } from "react";
import { describe, expect, it, vi } from "vitest";
import { placeList } from "./placement";
import { optionByLetter, Select } from "./Select";

const OPTIONS = [
  { value: "openai", label: "OpenAI" },
  { value: "deepseek", label: "DeepSeek" },
  { value: "gemini", label: "Google Gemini" },
  { value: "glm", label: "智谱 GLM" },
];

function Harness({ onSelect = vi.fn() }: { onSelect?: (value: string) => void }) {
  const [value, setValue] = useState("deepseek");
  return (
    <>
      <div id="label">模型提供商</div>
      <Select
        labelledBy="label"
        value={value}
        options={OPTIONS}
        onSelect={(next) => {
          onSelect(next);
          setValue(next);
        }}
      />
    </>
  );
}

const combobox = () => screen.getByRole("combobox", { name: "模型提供商" });
const active = () => document.getElementById(combobox().getAttribute("aria-activedescendant") ?? "");

describe("a drop-down list by keyboard", () => {
  it("opens on ArrowDown at the chosen option, moves, and Enter takes one", () => {
    const onSelect = vi.fn();
    render(<Harness onSelect={onSelect} />);
    expect(combobox()).toHaveAttribute("aria-expanded", "false");
    expect(combobox()).toHaveTextContent("DeepSeek");
    fireEvent.keyDown(combobox(), { key: "ArrowDown" });
    expect(screen.getByRole("listbox")).toBeInTheDocument();
    expect(active()).toHaveTextContent("DeepSeek");
    fireEvent.keyDown(combobox(), { key: "ArrowDown" });
    fireEvent.keyDown(combobox(), { key: "ArrowDown" });
    fireEvent.keyDown(combobox(), { key: "ArrowDown" });
    expect(active()).toHaveTextContent("智谱 GLM");
    fireEvent.keyDown(combobox(), { key: "Enter" });
    expect(onSelect).toHaveBeenCalledWith("glm");
    expect(screen.queryByRole("listbox")).toBeNull();
    expect(combobox()).toHaveTextContent("智谱 GLM");
  });

  it("Escape closes the list without taking an option, and goes no further", () => {
    const onSelect = vi.fn();
    const outside = vi.fn();
    render(
      <div onKeyDown={outside}>
        <Harness onSelect={onSelect} />
      </div>,
    );
    fireEvent.keyDown(combobox(), { key: "Enter" });
    fireEvent.keyDown(combobox(), { key: "Home" });
    fireEvent.keyDown(combobox(), { key: "Escape" });
    expect(screen.queryByRole("listbox")).toBeNull();
    expect(onSelect).not.toHaveBeenCalled();
    expect(outside).toHaveBeenCalledTimes(2);
  });

  it("marks the chosen option and takes a click", () => {
    render(<Harness />);
    fireEvent.click(combobox());
    expect(screen.getByRole("option", { name: "DeepSeek", selected: true })).toBeInTheDocument();
    fireEvent.click(screen.getByRole("option", { name: "Google Gemini" }));
    expect(combobox()).toHaveTextContent("Google Gemini");
  });

  it.each([
    { from: 1, letter: "g", found: 2 },
    { from: 2, letter: "G", found: 2 },
    { from: 0, letter: "智", found: 3 },
    { from: 0, letter: "x", found: -1 },
  ])("typing $letter after option $from reaches option $found", ({ from, letter, found }) => {
    expect(optionByLetter(OPTIONS, from, letter)).toBe(found);
  });
});

describe("where a list opens", () => {
  it.each([
    { name: "below, with room", control: { top: 100, bottom: 136 }, height: 300, side: "below", max: 550 },
    {
      name: "above, near the bottom",
      control: { top: 500, bottom: 536 },
      height: 300,
      side: "above",
      max: 386,
    },
    {
      name: "below and shorter, when below has more room",
      control: { top: 250, bottom: 286 },
      height: 500,
      side: "below",
      max: 400,
    },
  ])("$name", ({ control, height, side, max }) => {
    expect(placeList(control, height, { top: 100, bottom: 700 })).toEqual({ side, maxHeight: max });
  });
});
